/*
 * Passes the arguments to runPlayer, whose result becomes the exit status.
 */
#include "app/player.h"

int main(int argc, char** argv) { return ravnel::runPlayer(argc, argv); }
