import { mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { HostHarness } from "../../testing/hostHarness";
import { installHostTransport } from "../shell/hostBridge";

import { copyFile, exists, mkdir, readDir, readFile, readTextFile, writeFile, writeTextFile } from "./index";

let host: HostHarness;
let home: string;
let dataDir: string;
let secrets: string;

beforeEach(() => {
  home = mkdtempSync(join(tmpdir(), "corvanta-home-"));
  host = new HostHarness({ HOME: home });
  installHostTransport(host);
  dataDir = join(host.dataRoot, "Corvanta");
  secrets = join(dataDir, "secrets-fallback.json");
});

afterEach(async () => {
  await host.close();
  rmSync(home, { recursive: true, force: true });
});

const writeScope = "is outside the write scope (the secrets file, or a path chosen in a save dialog)";
const readScope = "is outside the read scope (the data folders, or a path picked in an open dialog)";

describe("the fallback secrets file through the real host", () => {
  it("is created with its folder, written whole and read back", async () => {
    expect(await exists(secrets)).toBe(false);
    await mkdir(dataDir, { recursive: true });
    const bag = JSON.stringify({ v: 1, e: { "corvanta:vault-bag-v1": "AQID…ünï" } });
    await writeTextFile(secrets, bag);
    expect(await exists(secrets)).toBe(true);
    await expect(readTextFile(secrets)).resolves.toBe(bag);
    expect(readFileSync(secrets, "utf8")).toBe(bag);
    await expect(readDir(dataDir)).resolves.toEqual([
      { name: "secrets-fallback.json", isDirectory: false, isFile: true, isSymlink: false },
    ]);
  });

  it("carries every byte value both ways", async () => {
    await mkdir(dataDir, { recursive: true });
    const bytes = Uint8Array.from({ length: 256 }, (_, i) => 255 - i);
    await writeFile(secrets, bytes);
    await expect(readFile(secrets)).resolves.toEqual(bytes);
  });
});

describe("refusals name the command and the path", () => {
  it.each([
    ["a file in the data folder other than the secrets file", () => join(dataDir, "corvanta.db")],
    ["a file in the home folder", () => join(home, ".profile")],
    ["a file in Downloads", () => join(home, "Downloads", "invoice.pdf")],
    ["a '..' way out of the data folder", () => join(dataDir, "..", "secrets-fallback.json")],
  ])("writing %s", async (_case, path) => {
    await mkdir(dataDir, { recursive: true });
    await expect(writeTextFile(path(), "x")).rejects.toBe(`write_text_file: path "${path()}" ${writeScope}`);
  });

  it("reading a home file, even through a link in the data folder", async () => {
    await mkdir(dataDir, { recursive: true });
    writeFileSync(join(home, ".netrc"), "machine example password hunter2");
    symlinkSync(join(home, ".netrc"), join(dataDir, "notes.txt"));
    for (const path of [join(home, ".netrc"), join(dataDir, "notes.txt")]) {
      await expect(readTextFile(path)).rejects.toBe(`read_text_file: path "${path}" ${readScope}`);
    }
  });

  it("copying anywhere no save dialog chose", async () => {
    await mkdir(dataDir, { recursive: true });
    await writeTextFile(secrets, "{}");
    const target = join(home, "Downloads", "copy.json");
    await expect(copyFile(secrets, target)).rejects.toBe(`copy_file: path "${target}" ${writeScope}`);
  });

  it("a relative path", async () => {
    await expect(exists("Corvanta/secrets-fallback.json")).rejects.toBe(
      'exists: refusing relative path "Corvanta/secrets-fallback.json"',
    );
  });
});
