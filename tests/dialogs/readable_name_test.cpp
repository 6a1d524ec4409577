#include "dialogs/readable_name.h"

#include <gtest/gtest.h>

#include <string>

namespace dialogs {
namespace {

TEST(ReadableName, DirectionAndControlCharactersAreWrittenOut) {
    const struct {
        const char* what;
        const char* name;
        const char* shown;
    } cases[] = {
        {"right-to-left override",
         "\u202E"
         "evil.txt"
         "\u202C"
         ".exe",
         "<U+202E>evil.txt<U+202C>.exe"},
        {"left-to-right override", "a\u202Db", "a<U+202D>b"},
        {"embeddings",
         "\u202A"
         "x"
         "\u202B"
         "y",
         "<U+202A>x<U+202B>y"},
        {"isolates",
         "\u2066"
         "a"
         "\u2067"
         "b"
         "\u2068"
         "c"
         "\u2069",
         "<U+2066>a<U+2067>b<U+2068>c<U+2069>"},
        {"marks",
         "a\u200E"
         "b"
         "\u200F"
         "c"
         "\u061C",
         "a<U+200E>b<U+200F>c<U+061C>"},
        {"tab, line feed, escape", "a\tb\nc\x1b[31m", "a<U+0009>b<U+000A>c<U+001B>[31m"},
        {"delete and a C1 control",
         "a\x7f"
         "b\u0085",
         "a<U+007F>b<U+0085>"},
        {"line and paragraph separators",
         "a\u2028"
         "b\u2029",
         "a<U+2028>b<U+2029>"},
        {"invisible characters", "pay\u200Bpal\u00AD\uFEFF", "pay<U+200B>pal<U+00AD><U+FEFF>"},
        {"bytes that are not UTF-8", "a\xff\xc0\xafz\xe3\x81", "a\uFFFD\uFFFD\uFFFDz\uFFFD\uFFFD"},
        {"an encoded surrogate", "a\xed\xa0\x80", "a\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadableName(c.name), c.shown) << c.what;
}

TEST(ReadableName, OrdinaryAndInternationalNamesAreUnchanged) {
    const char* const names[] = {
        "example.org",
        "host-1.lan",
        "xn--bcher-kva.example",
        "bücher.example",
        "例え.テスト",
        "пример.испытание",
        "مثال.إختبار",
        "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645.example",  // Persian with a joiner
        "😀.example",
        "",
    };
    for (const char* name : names) EXPECT_EQ(ReadableName(name), name) << name;
}

}  // namespace
}  // namespace dialogs
