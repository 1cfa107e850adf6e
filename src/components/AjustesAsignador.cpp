// How jemalloc works in these programs: it reads this setting as it starts, before main.
//
// An import frees large blocks (the lists of each batch of sales and lines) by the
// thousand, from several threads. Kept for reuse in the arena of the thread that
// freed them, they add up to megabytes that nothing uses again soon, more the longer
// the import runs. Blocks of 256 KB and more go to an arena of their own instead,
// which gives their memory back as they are freed: there are few of them, so touching
// fresh pages for the next one costs little. Smaller blocks, which each thread's cache
// hands out again at once, stay as they are. The MALLOC_CONF environment variable
// still overrides the setting.
extern "C" {
extern const char *malloc_conf;
const char *malloc_conf = "oversize_threshold:262144";
}
