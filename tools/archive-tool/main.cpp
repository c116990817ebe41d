#include <cstdio>
int main() { std::fprintf(stderr, "archive-tool: not built yet\n"); return 0; }
