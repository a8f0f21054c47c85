// A program that does nothing: the test subject of the version record reading.
int main()
{
    return 0;
}
