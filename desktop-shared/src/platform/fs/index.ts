import { invoke } from "../shell/hostBridge";

/**
 * The page's file access through the host. Paths are absolute. Reads reach the
 * data folders and files picked in an open dialog; writes reach the secrets
 * fallback file and paths chosen in a save dialog. A refused or failed call
 * rejects with the host's error text, which names the command and the path.
 */

export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

export interface MkdirOptions {
  /** Also create missing parents; an existing folder is then no error. */
  recursive?: boolean;
}

export function exists(path: string): Promise<boolean> {
  return invoke<boolean>("plugin:fs|exists", { path });
}

export function readTextFile(path: string): Promise<string> {
  return invoke<string>("plugin:fs|read_text_file", { path });
}

export async function readFile(path: string): Promise<Uint8Array> {
  return Uint8Array.from(await invoke<number[]>("plugin:fs|read_file", { path }));
}

/** The folder's entries, sorted by name. */
export function readDir(path: string): Promise<DirEntry[]> {
  return invoke<DirEntry[]>("plugin:fs|read_dir", { path });
}

export async function mkdir(path: string, options: MkdirOptions = {}): Promise<void> {
  await invoke("plugin:fs|mkdir", { path, recursive: options.recursive ?? false });
}

/** Replaces the file whole: readers see the old or the new text, never half. */
export async function writeTextFile(path: string, data: string): Promise<void> {
  await invoke("plugin:fs|write_text_file", { path, data });
}

export async function writeFile(path: string, data: Uint8Array): Promise<void> {
  await invoke("plugin:fs|write_file", { path, data: Array.from(data) });
}

/** Copies a stored, picked or dropped file to a path chosen in a save dialog. */
export async function copyFile(fromPath: string, toPath: string): Promise<void> {
  await invoke("plugin:fs|copy_file", { fromPath, toPath });
}
