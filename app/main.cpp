#include "CBRAXApp.h"

wxIMPLEMENT_APP(CBRAXApp);
