#include "data/valores.h"
