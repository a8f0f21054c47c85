// A small shared library for the copy tests: two builds answer different values.
extern "C" __attribute__((visibility("default"))) int valor()
{
    return VALOR_BIBLIOTECA;
}
