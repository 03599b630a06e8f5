/*
 * Passes the command line to `run` and returns its exit status.
 */
#include "app/run.h"

int main(int argc, char** argv) { return pelkin::run(argc, argv); }
