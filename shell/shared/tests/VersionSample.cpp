// A module that only carries a version record; the tests read it from the file and never load it.
extern "C" int hgVersionSample()
{
    return 1;
}
