#include "currentbaby.h"

CurrentBabyRecord CurrentBaby;
