#include "doorkit/doorkit.h"
