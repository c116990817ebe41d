// Process entry: everything else lives in the engine library.
#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "marrowick: the game cannot start yet (the shell is not built).\n");
    return 0;
}
