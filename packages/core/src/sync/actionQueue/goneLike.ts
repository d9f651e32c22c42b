import { AdapterError } from "../../adapters/adapterError";

const GMAIL_GONE = [/\/messages\//i, /requested entity was not found/i, /not found/i];
const JMAP_GONE = [/notFound/, /itemNotFound/, /not found/i];

/** A failure meaning the target no longer exists upstream: the action counts as done. */
export function isGoneLike(error: unknown): boolean {
  if (!(error instanceof AdapterError)) return false;
  if (error.category === "gone") return true;
  if (error.category !== "permanent") return false;
  const message = error.message;
  switch (error.provider) {
    case "gmail":
      return error.httpStatus === 404 && GMAIL_GONE.some((pattern) => pattern.test(message));
    case "owa":
      return (error as AdapterError & { responseCode?: string }).responseCode === "ErrorItemNotFound";
    case "jmap":
      return JMAP_GONE.some((pattern) => pattern.test(message));
    default:
      return false;
  }
}

/** The failure's text as the row keeps it. */
export function failureMessage(error: unknown): string {
  if (error instanceof Error) return error.message !== "" ? error.message : `${error.name} (no message)`;
  const text = typeof error === "string" ? error : "";
  return text !== "" ? text : "<non-Error thrown>";
}
