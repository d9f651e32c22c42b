/** The escape character of every LIKE pattern built here ("ESCAPE '\\'"). */
export const LIKE_ESCAPE = "\\";

/** Text matched literally inside a LIKE pattern: "%" and "_" lose their meaning. */
export function escapeLike(text: string): string {
  return text.replace(/[\\%_]/g, (ch) => LIKE_ESCAPE + ch);
}
