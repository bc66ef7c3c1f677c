#include "platform/estacao.h"
