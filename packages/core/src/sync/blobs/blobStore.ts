import { createLogger, type Logger } from "../../observability/logger";
import { sha256HexAsync } from "../../utils/hashHex";

/** Bytes addressed by their SHA-256 (lower-case hex). */
export interface BlobRef {
  sha: string;
  contentType: string;
  size: number;
}

/** Where blobs above the inline threshold are written. */
export interface FileBlobBackend {
  /** Answers the absolute path stored in the row. */
  writeFile(sha: string, bytes: Uint8Array): Promise<string>;
  readFile(path: string): Promise<Uint8Array>;
  unlink(path: string): Promise<void>;
  exists?(path: string): Promise<boolean>;
}

export interface StoredBlob {
  contentType: string;
  size: number;
  bytes: Uint8Array | null;
  filePath: string | null;
}

/** A stored blob without its bytes. */
export type BlobDescription = Omit<StoredBlob, "bytes">;

/** What the blob store needs of the mail store's `blobs` table. */
export interface BlobRows {
  get(sha: string): Promise<StoredBlob | null>;
  /** The row without its bytes: what is known of a blob before reading megabytes of it. */
  describe(sha: string): Promise<BlobDescription | null>;
  /** An address an image element loads the stored raster image from once; optional, null without one. */
  imageUrl?(sha: string): Promise<string | null>;
  putInline(sha: string, contentType: string, bytes: Uint8Array): Promise<void>;
  putFile(sha: string, contentType: string, size: number, filePath: string): Promise<void>;
  touch(sha: string): Promise<void>;
  incRef(sha: string): Promise<void>;
  decRef(sha: string): Promise<void>;
  delete(sha: string): Promise<void>;
}

export interface BlobStoreDeps {
  db: { readonly blobs: BlobRows };
  backend: FileBlobBackend;
  /** Blobs up to this many bytes stay in the row. */
  inlineThreshold: number;
  logger?: Logger;
}

export type BlobContent =
  { bytes: Uint8Array; contentType: string } | { filePath: string; contentType: string };

/** The one writer and reader of blob bytes. */
export class BlobStore {
  private readonly rows: BlobRows;
  private readonly backend: FileBlobBackend;
  private readonly inlineThreshold: number;
  private readonly log: Logger;
  private readonly putting = new Map<string, Promise<BlobRef>>();

  constructor(deps: BlobStoreDeps) {
    this.rows = deps.db.blobs;
    this.backend = deps.backend;
    this.inlineThreshold = deps.inlineThreshold;
    this.log = deps.logger ?? createLogger("corvanta.sync");
  }

  /** Concurrent puts of the same bytes share one write; a stored blob only has its access time refreshed. */
  async put(bytes: Uint8Array, contentType: string): Promise<BlobRef> {
    const sha = await sha256HexAsync(bytes);
    const running = this.putting.get(sha);
    if (running) return running;
    const put = this.write(sha, bytes, contentType).finally(() => this.putting.delete(sha));
    this.putting.set(sha, put);
    return put;
  }

  private async write(sha: string, bytes: Uint8Array, contentType: string): Promise<BlobRef> {
    const existing = await this.rows.describe(sha);
    if (existing) {
      await this.rows.touch(sha);
      return { sha, contentType: existing.contentType, size: existing.size };
    }
    if (bytes.length <= this.inlineThreshold) {
      await this.rows.putInline(sha, contentType, bytes);
    } else {
      const path = await this.backend.writeFile(sha, bytes);
      await this.rows.putFile(sha, contentType, bytes.length, path);
    }
    return { sha, contentType, size: bytes.length };
  }

  async get(sha: string): Promise<BlobContent | null> {
    const row = await this.rows.get(sha);
    if (!row) return null;
    await this.rows.touch(sha);
    if (row.bytes) return { bytes: row.bytes, contentType: row.contentType };
    if (row.filePath) return { filePath: row.filePath, contentType: row.contentType };
    return null;
  }

  async readBytes(sha: string): Promise<Uint8Array | null> {
    const row = await this.rows.get(sha);
    if (!row) return null;
    if (row.bytes) return row.bytes;
    return row.filePath ? this.backend.readFile(row.filePath) : null;
  }

  /**
   * A stored raster image as an address an image element loads once, shortly
   * after, without its bytes reaching the page; null where the database cannot
   * serve one or the blob is no such image.
   */
  async imageUrl(sha: string): Promise<string | null> {
    return this.rows.imageUrl ? this.rows.imageUrl(sha) : null;
  }

  /** A row whose file vanished is dropped here, so no broken path is handed out. */
  async getFileUri(sha: string): Promise<string | null> {
    const row = await this.rows.describe(sha);
    if (!row?.filePath) return null;
    if (this.backend.exists && !(await this.backend.exists(row.filePath))) {
      await this.rows.delete(sha).catch(() => undefined);
      return null;
    }
    await this.rows.touch(sha);
    return `file://${row.filePath}`;
  }

  incRef(sha: string): Promise<void> {
    return this.rows.incRef(sha);
  }

  decRef(sha: string): Promise<void> {
    return this.rows.decRef(sha);
  }

  /** The row, then its file; a failed unlink leaves a stray file but never fails the delete. */
  async delete(sha: string): Promise<void> {
    const row = await this.rows.describe(sha);
    await this.rows.delete(sha);
    if (!row?.filePath) return;
    try {
      await this.backend.unlink(row.filePath);
    } catch (error) {
      this.log.warn("[BlobStore.delete] unlink failed for", { path: row.filePath, error });
    }
  }
}

/** This platform keeps every blob in its row: a file is never written nor read. */
export const inlineOnlyBackend: FileBlobBackend = {
  writeFile: () =>
    Promise.reject(
      new Error("[webBlobStore] writeFile called — inline-only mode should never spill to file"),
    ),
  readFile: () =>
    Promise.reject(new Error("[webBlobStore] readFile called — inline-only mode has no file-backed blobs")),
  unlink: () => Promise.resolve(),
  exists: () => Promise.resolve(false),
};

export function createInlineBlobStore(db: BlobStoreDeps["db"]): BlobStore {
  return new BlobStore({ db, backend: inlineOnlyBackend, inlineThreshold: Number.POSITIVE_INFINITY });
}
