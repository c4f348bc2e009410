#include "input/InputManagement/LumoraInputModule.h"
