// Until the menu exists: a console smoke program.
#include "console/console.h"
int main() { return 0; }
