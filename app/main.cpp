/*
 * Registers CBRAXApp with wx without its main; main calls RunProgram.
 */
#include "CBRAXApp.h"

wxIMPLEMENT_APP_NO_MAIN(CBRAXApp);

int main(int argc, char** argv) { return RunProgram(argc, argv); }
