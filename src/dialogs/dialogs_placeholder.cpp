// The information dialogs.
