#include <cstdio>

// Converting the previous release's data files is not built yet; say so rather
// than report a conversion that did not happen.
int main()
{
    std::fprintf(stderr, "convert: converting data files is not available in this build.\n");
    return 2;
}
