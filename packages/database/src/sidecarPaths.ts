/** Each file with its write-ahead log and shared-memory companions. */
export function databaseSidecarPaths(directory: string, filenames: readonly string[]): string[] {
  const base = directory.replace(/[/\\]+$/, "");
  return filenames.flatMap((name) => ["", "-wal", "-shm"].map((suffix) => `${base}/${name}${suffix}`));
}
