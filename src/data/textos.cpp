#include "data/textos.h"
