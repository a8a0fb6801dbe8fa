// Run under node, the command sees node's environment (the data and cache folders, NO_COLOR), as it
// sees its shell's on the desktop.
Module['preRun'] = [function () {
  Object.assign(ENV, process.env);
}];
