#pragma once

class QRegularExpressionValidator;

// The validator of node and gateway names: 1 to 32 printable ASCII characters, the first and the
// last not a blank. One instance serves the whole process; it is made on the first call (start-up
// makes that call) and lives until the process ends.
QRegularExpressionValidator *nameValidator();
