#include "lib/run.h"

int main(int argc, char** argv) { return corvanta::run(argc, argv); }
