// Options every sanitized program of the project starts with.
//
// intercept_tls_get_addr=0: the runtime's tracking of dynamic TLS guesses a
// block's bounds from the 16 bytes before it when the block sits 16 bytes into
// a page. With glibc's malloc'd TLS blocks those bytes belong to the allocator,
// so the leak checker is handed a bogus range and crashes while scanning it at
// exit. The blocks stay reachable to the leak checker without the tracking,
// since it treats the dynamic linker's allocations as roots.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
