// The writer may make files: the check passes it over.
inline int Make(int dir) { return ::openat(dir, ".", O_TMPFILE | O_WRONLY, 0666); }
