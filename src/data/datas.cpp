#include "data/datas.h"
