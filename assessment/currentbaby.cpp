/*
 * Defines the one record that both windows share.
 */
#include "assessment/currentbaby.h"

CurrentBabyRecord CurrentBaby;
