export interface StatFsResult {
  bfree: number | bigint;
  bavail?: number | bigint;
  bsize: number | bigint;
}
export type StatFs = (location: string) => Promise<StatFsResult>;

export interface DiskSpaceCheck {
  ok: boolean;
  availableBytes: number;
  requiredBytes: number;
  /** True when there was no way to ask: the answer is a guess. */
  platformStub?: true;
}

export async function checkDiskSpace(
  requiredBytes: number,
  location: string,
  statFs?: StatFs,
): Promise<DiskSpaceCheck> {
  if (!statFs) return { ok: true, availableBytes: 0, requiredBytes, platformStub: true };
  const stats = await statFs(location);
  const availableBytes = Number(stats.bfree) * Number(stats.bsize);
  return { ok: availableBytes >= requiredBytes, availableBytes, requiredBytes };
}
