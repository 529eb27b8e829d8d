// A shared library that happens to bear the window module's name: it has no entry point.
extern "C" int tolvanConfigInstallerSomethingElse() { return 1; }
