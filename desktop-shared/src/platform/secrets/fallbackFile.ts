import { invoke } from "../shell";

export const FALLBACK_FILE_NAME = "secrets-fallback.json";

/**
 * The file access the fallback file needs. `writeTextFile` replaces the
 * file whole (through a temporary file renamed into place, readable by the
 * user only) and rejects when it could not.
 */
export interface FallbackFileAccess {
  dataDirectory(): Promise<string>;
  exists(path: string): Promise<boolean>;
  readTextFile(path: string): Promise<string>;
  writeTextFile(path: string, text: string): Promise<void>;
  createFolder(path: string): Promise<void>;
}

/** The host's data directory and the shell's file-system plugin. */
export const shellFallbackFileAccess: FallbackFileAccess = {
  dataDirectory: () => invoke<string>("corvanta_data_path", { filename: "" }),
  exists: (path) => invoke<boolean>("plugin:fs|exists", { path }),
  readTextFile: (path) => invoke<string>("plugin:fs|read_text_file", { path }),
  writeTextFile: async (path, data) => {
    await invoke("plugin:fs|write_text_file", { path, data });
  },
  createFolder: async (path) => {
    await invoke("plugin:fs|mkdir", { path, recursive: true });
  },
};

/** Name → base64 envelope under the vault key. */
export type FallbackEntries = Record<string, string>;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The file's entries; anything but an object with an object "e" reads as empty. */
export function parseFallbackFile(text: string): FallbackEntries {
  const parsed: unknown = JSON.parse(text);
  if (!isObject(parsed) || !isObject(parsed.e)) return {};
  const entries: FallbackEntries = {};
  for (const [name, envelope] of Object.entries(parsed.e)) {
    if (typeof envelope === "string") entries[name] = envelope;
  }
  return entries;
}

export const serializeFallbackFile = (entries: FallbackEntries): string =>
  JSON.stringify({ v: 1, e: entries });
