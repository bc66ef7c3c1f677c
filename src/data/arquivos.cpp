#include "data/arquivos.h"
