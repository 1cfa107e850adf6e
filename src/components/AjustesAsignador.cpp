// How jemalloc works in these programs: it reads this setting as it starts, before main.
//
// An import frees blocks of 16 KB and more (the lists of each batch, the client
// library's packets) by the thousand, from several threads. Kept for reuse in the
// arena of the thread that freed them, they add up to megabytes that nothing uses
// again soon, more the longer the import runs. Blocks of that size go to an arena
// of their own instead, which gives their memory back to the system when they are
// freed; smaller blocks, which are reused at once, stay as they are. The MALLOC_CONF
// environment variable still overrides it.
extern "C" {
extern const char *malloc_conf;
const char *malloc_conf = "oversize_threshold:16384";
}
