#include <cstdio>

// Creating the data files on first run is not built yet; say so rather than
// pretend the files exist.
int main()
{
    std::fprintf(stderr, "open: creating the data files is not available in this build.\n");
    return 2;
}
