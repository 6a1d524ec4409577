// Tray presence: the 16x16 picture and its hand-over.
