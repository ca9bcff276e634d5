#include <sys/stat.h>
#include <fstream>
#include <string>
