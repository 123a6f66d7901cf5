// Runs one DOSBox-X session headless for the DOS suite: the DOSBox-X of the
// npm package `emulators` (WebAssembly), driven straight through its message
// protocol, with no browser and no screen.
//
//   node dosbox_x.cjs CONF DIRECTORY [IMAGE]
//
// DIRECTORY is copied into the emulator's own file system as `c` (contents,
// modification times and permission bits), IMAGE as `a.img`, both beside
// the configuration: CONF mounts them by those names. CONF's start-up batch
// must end by echoing SESSION_END; then the files are copied back over
// DIRECTORY and IMAGE, and the driver exits 0. Exit status 3 means the
// emulator itself crashed, as this build does now and then when a program
// exits after writing to a redirected standard output (in DOS_CloseFile,
// "null function or function signature mismatch"; see SLEEP below); the
// session is then worth running again in a fresh process. Whatever the
// emulator prints on its console goes to standard error.
"use strict";

const fs = require("node:fs");
const path = require("node:path");

const SESSION_END = "VORLUX-SESSION-END";
const CRASHED = 3;
const HOME = "/home/web_user";
const SESSION_ID = "suite";

const [confPath, directory, image] = process.argv.slice(2);
if (!confPath || !directory) {
  process.stderr.write("usage: node dosbox_x.cjs CONF DIRECTORY [IMAGE]\n");
  process.exit(2);
}

// The emulator "sleeps" now and then, unwinding its whole stack (Asyncify)
// to hand control back to the page. Nothing here waits for that, and an
// unwind that comes while DOS closes a file after a redirected write is the
// crash above: of 20 sessions of 40 such runs each, 8 crashed even when it
// slept only where it may not skip a sleep, and none when it never slept.
// So it never sleeps; the session ends from within.
const SLEEP = "function syncSleep(ms,nonSkippable){";

// The emulator's script declares its factory without exporting it.
const dist = path.dirname(require.resolve("emulators/package.json")) + "/dist/";
const script = fs.readFileSync(dist + "wdosbox-x.js", "utf8");
if (!script.includes(SLEEP)) {
  process.stderr.write("dosbox_x.cjs: this build of DOSBox-X has no syncSleep to turn off\n");
  process.exit(2);
}
const makeEmulator = new Function("require", "__filename", "__dirname",
                                  script.replace(SLEEP, SLEEP + "return;") + "\nreturn WDOSBOXX;")(
                                      require, dist + "wdosbox-x.js", dist);

// Node's Buffers under 8 KB may be views into one shared pool, and paths of
// the emulator that take a view's whole buffer make such files arrive
// padded: every file goes in as a fresh array of its own bytes.
function bytesOf(file) {
  return new Uint8Array(fs.readFileSync(file));
}

function copyIn(FS, from, to) {
  FS.mkdir(to);
  for (const name of fs.readdirSync(from)) {
    const source = path.join(from, name);
    const target = to + "/" + name;
    const status = fs.statSync(source);
    if (status.isDirectory()) {
      copyIn(FS, source, target);
    } else {
      FS.writeFile(target, bytesOf(source));
      FS.chmod(target, status.mode & 0o777);
    }
    FS.utime(target, status.mtimeMs, status.mtimeMs);
  }
}

function copyOut(FS, from, to) {
  fs.rmSync(to, { recursive: true, force: true });
  fs.mkdirSync(to);
  for (const name of FS.readdir(from)) {
    if (name === "." || name === "..") continue;
    const source = from + "/" + name;
    const target = path.join(to, name);
    const status = FS.stat(source);
    if (FS.isDir(status.mode)) {
      copyOut(FS, source, target);
    } else {
      fs.writeFileSync(target, FS.readFile(source));
      fs.chmodSync(target, status.mode & 0o777);
    }
    fs.utimesSync(target, status.mtime, status.mtime);
  }
}

let finished = false;

function crashed(why) {
  if (finished) return;
  finished = true;
  process.stderr.write(`dosbox_x.cjs: the emulator crashed: ${why}\n`);
  process.exit(CRASHED);
}

const emulator = {
  wasmBinary: fs.readFileSync(dist + "wdosbox-x.wasm"),
  // Messages from the emulator.
  postMessage(name, props) {
    switch (name) {
      case "ws-ready":
        // Sent again once the emulator runs; the first one asks for the files.
        if (emulator.started) break;
        emulator.started = true;
        start();
        break;
      case "ws-stdout":
        process.stderr.write(props.message);
        if (props.message.includes(SESSION_END)) finish();
        break;
      case "ws-err":
        process.stderr.write(`[${props.tag}] ${props.message}\n`);
        if (props.message.startsWith("Backend crashed")) crashed(props.message);
        break;
      case "ws-exit":
        if (!finished) crashed(`it ended before ${SESSION_END}`);
        break;
      default:
        break;
    }
  },
};

function start() {
  const FS = emulator.FS;
  FS.mkdirTree(HOME + "/.jsdos");
  FS.writeFile(HOME + "/.jsdos/dosbox.conf", bytesOf(confPath));
  copyIn(FS, directory, HOME + "/c");
  if (image) FS.writeFile(HOME + "/a.img", bytesOf(image));
  // Not from within the emulator's own call that sent "ws-ready".
  const run = { name: "wc-run", props: { sessionId: SESSION_ID } };
  setImmediate(() => emulator.messageHandler({ data: run }));
}

function finish() {
  if (finished) return;
  finished = true;
  const FS = emulator.FS;
  copyOut(FS, HOME + "/c", directory);
  if (image) fs.writeFileSync(image, FS.readFile(HOME + "/a.img"));
  process.exit(0);
}

process.on("uncaughtException", (error) => crashed(error.message));
process.on("unhandledRejection", (error) => crashed(String(error)));
makeEmulator(emulator).then(() => emulator.callMain([SESSION_ID]));
