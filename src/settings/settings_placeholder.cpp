// Settings store: the profile file and the instance counter.
