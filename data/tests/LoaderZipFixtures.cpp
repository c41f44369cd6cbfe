// The archive tests' ZIP writer, built into this test program as well.
#include "archive/tests/ZipFixtures.cpp"
