// Under node the loader would fetch the .wasm by URL, which node's fetch cannot do for a file;
// without fetch it reads the file from the disk.
var fetch;
