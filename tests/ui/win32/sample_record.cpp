// A program that only carries the launcher's resources made with sample studio names, for the
// version record's test (resources_test.cpp); it is never run.
int main() { return 0; }
