import { attachmentSaveName } from "@corvanta/app-shell/lib/attachmentFilename";
import type { AttachmentActions } from "@corvanta/app-shell/lib/attachmentActions";
import { loadAttachmentContent } from "@corvanta/app-shell/hooks/attachmentBytes";
import { attachmentBlobStore } from "@corvanta/app-shell/hooks/useAttachmentContent";
import { useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import type { Attachment } from "@corvanta/core/models/attachment";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

export const ATTACHMENT_DOWNLOAD_CAP = 20 * 1024 * 1024;
export const OPEN_URL_LIFETIME_MS = 60_000;
export const DOWNLOAD_URL_LIFETIME_MS = 30_000;

/** Types the web view may render; anything else (HTML and SVG included) downloads instead. */
export const SAFE_OPEN_TYPES: ReadonlySet<string> = new Set([
  "application/pdf",
  "application/json",
  "application/zip",
  "image/png",
  "image/jpeg",
  "image/jpg",
  "image/gif",
  "image/webp",
  "image/avif",
  "image/bmp",
  "image/x-icon",
  "text/plain",
  "text/csv",
  "audio/mpeg",
  "audio/mp4",
  "audio/ogg",
  "audio/wav",
  "video/mp4",
  "video/webm",
  "video/ogg",
]);

export const safeOpenType = (contentType: string): string => {
  const type = contentType.split(";")[0]?.trim().toLowerCase() ?? "";
  return SAFE_OPEN_TYPES.has(type) ? type : "application/octet-stream";
};

/** "1.0 MB" from 1 MiB, "512 KB" from 1 KiB, else "N B". */
export function formatCapSize(bytes: number): string {
  if (bytes >= 1024 * 1024) return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
  if (bytes >= 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${bytes} B`;
}

const displayName = (attachment: Attachment) => attachment.filename.trim() || "attachment";
const toast = (kind: "error" | "success", message: string) =>
  useInboxStore.getState().pushToast({ kind, message });

export interface BrowserAttachmentDeps {
  open(url: string): void;
  download(url: string, fileName: string): void;
  setTimeout(run: () => void, ms: number): void;
}

const pageDeps: BrowserAttachmentDeps = {
  open: (url) => void window.open(url, "_blank", "noopener,noreferrer"),
  download: (url, fileName) => {
    const link = document.createElement("a");
    link.href = url;
    link.download = fileName;
    link.rel = "noopener";
    link.style.display = "none";
    document.body.appendChild(link);
    link.click();
    link.remove();
  },
  setTimeout: (run, ms) => void setTimeout(run, ms),
};

/**
 * The attachment's bytes from the caches or the account's adapter; null when
 * none, "capped" when the cap's toast already said why.
 */
async function bytesFor(attachment: Attachment, emailId: string): Promise<Uint8Array | null | "capped"> {
  if (!hasDatabase()) return null;
  const state = useInboxStore.getState();
  const accountId = await getDatabase().emails.findAccountIdForEmail(emailId);
  const adapter =
    state.accounts.find((entry) => entry.account.id === accountId)?.adapter ?? state.adapter ?? null;
  if (!accountId || !adapter) return null;
  if (attachment.size > ATTACHMENT_DOWNLOAD_CAP) {
    toast(
      "error",
      `"${displayName(attachment)}" is ${formatCapSize(attachment.size)} — the web app caps downloads at ${formatCapSize(ATTACHMENT_DOWNLOAD_CAP)}. Open this email on the desktop or mobile app instead.`,
    );
    return "capped";
  }
  try {
    const content = await loadAttachmentContent(
      attachment,
      { accountId, emailId },
      { blobs: attachmentBlobStore(), db: getDatabase(), adapter },
    );
    return content.bytes;
  } catch (error) {
    console.warn("[attachmentActions] fetch failed:", error);
    return null;
  }
}

/** The shared browser attachment actions: open shows the bytes in a new window, saves download them. */
export function createBrowserAttachmentActions(deps: BrowserAttachmentDeps = pageDeps): AttachmentActions {
  const objectUrl = (bytes: Uint8Array, type: string, lifetimeMs: number) => {
    const url = URL.createObjectURL(new Blob([bytes.slice()], { type }));
    deps.setTimeout(() => URL.revokeObjectURL(url), lifetimeMs);
    return url;
  };

  /** The bytes, or null after a toast saying why there are none. */
  const fetched = async (attachment: Attachment, emailId: string) => {
    const bytes = await bytesFor(attachment, emailId);
    if (bytes === "capped") return null;
    if (!bytes) toast("error", `Couldn't fetch "${displayName(attachment)}"`);
    return bytes;
  };

  const open = async (attachment: Attachment, emailId: string) => {
    const bytes = await fetched(attachment, emailId);
    if (!bytes) return;
    const type = safeOpenType(attachment.contentType);
    const url = objectUrl(bytes, type, OPEN_URL_LIFETIME_MS);
    // What the web view cannot show it downloads: no other program is handed a sender's file.
    if (type === "application/octet-stream") deps.download(url, attachmentSaveName(attachment));
    else deps.open(url);
  };

  const save = async (attachment: Attachment, emailId: string) => {
    const bytes = await fetched(attachment, emailId);
    if (!bytes) return null;
    try {
      const fileName = attachmentSaveName(attachment);
      const type = attachment.contentType || "application/octet-stream";
      deps.download(objectUrl(bytes, type, DOWNLOAD_URL_LIFETIME_MS), fileName);
      toast("success", `Downloaded ${fileName}`);
      return fileName;
    } catch (error) {
      console.warn("[attachmentActions] save failed:", error);
      toast(
        "error",
        error instanceof Error && error.message ? `Save failed: ${error.message}` : "Save failed",
      );
      return null;
    }
  };

  return {
    openAttachment: open,
    revealAttachmentInFinder: open,
    saveAttachmentAs: save,
    saveAttachmentToDownloads: save,
  };
}
