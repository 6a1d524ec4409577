// An information dialog's test: the scripted module it binds, and the texts it reports instead of
// opening boxes.
#pragma once

#include <gtest/gtest.h>

#include "support/message_recorder.h"
#include "support/scripted.h"

namespace testsupport {

class DialogTest : public ::testing::Test {
  protected:
    Scripted script;
    MessageRecorder messages;
};

}  // namespace testsupport
