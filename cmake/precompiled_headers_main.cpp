// A target that only precompiles headers for the others still compiles a source.
int main() { return 0; }
