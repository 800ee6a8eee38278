#include "store/JuskFood.h"
