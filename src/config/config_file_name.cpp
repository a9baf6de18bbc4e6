/*
 * Defines the run's shared configuration path, zero-filled and so initially empty.
 */
#include "config/config_file_name.h"

char configFileName[configFileNameSize] = {};
