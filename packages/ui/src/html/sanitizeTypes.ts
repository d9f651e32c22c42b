export interface SanitizeOptions {
  blockRemoteContent: boolean;
  /** Exactly true lets remote content through although `blockRemoteContent` is set. */
  allowRemoteOverride?: boolean;
}

export interface StrippedCounts {
  scripts: number;
  eventHandlers: number;
  jsUris: number;
  remoteImages: number;
  remoteLinks: number;
  forms: number;
  metaRefresh: number;
}

export interface SanitizeResult {
  html: string;
  /** For diagnostics only. */
  stripped: StrippedCounts;
}

export const emptyCounts = (): StrippedCounts => ({
  scripts: 0,
  eventHandlers: 0,
  jsUris: 0,
  remoteImages: 0,
  remoteLinks: 0,
  forms: 0,
  metaRefresh: 0,
});

export const isBlockingEnforced = (options: SanitizeOptions) =>
  options.blockRemoteContent && options.allowRemoteOverride !== true;
