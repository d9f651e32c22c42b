export const STARTUP_FAILURE_PANEL_ID = "corvanta-startup-failure";

/** The failure as the panel prints it: what a developer needs to see. */
export function describeFailure(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}\n\n${error.stack ?? "(no stack)"}`;
  if (typeof error === "string") return error;
  try {
    return JSON.stringify(error, null, 2) ?? String(error);
  } catch {
    return String(error);
  }
}

function styled<K extends keyof HTMLElementTagNameMap>(tag: K, css: string, text?: string) {
  const element = document.createElement(tag);
  element.style.cssText = css;
  if (text !== undefined) element.textContent = text;
  return element;
}

/** Drawn with the DOM alone: the application's own components may be what failed. */
export function buildFailurePanel(error: unknown, supportEmail: string): HTMLElement {
  const panel = styled(
    "div",
    "position:fixed;inset:0;overflow:auto;padding:32px;background:#14231f;color:#f3faef;" +
      "font:13px/1.5 ui-monospace,Menlo,Consolas,monospace;user-select:text;z-index:2147483647;",
  );
  panel.id = STARTUP_FAILURE_PANEL_ID;
  panel.setAttribute("role", "alert");
  panel.append(
    styled(
      "h1",
      "margin:0 0 12px;font-size:18px;font-weight:600;color:#f8fff4;user-select:text;",
      "Corvanta could not start.",
    ),
    styled(
      "p",
      "margin:0 0 16px;color:#9fb3ad;max-width:70ch;user-select:text;",
      "Something failed before the app could draw anything. The details below are exactly what we need " +
        `— please send them to ${supportEmail}.`,
    ),
    styled(
      "pre",
      "margin:0;background:#0e1c31;border:1px solid #2b3b36;border-radius:8px;padding:16px;" +
        "white-space:pre-wrap;word-break:break-word;user-select:text;",
      describeFailure(error),
    ),
  );
  return panel;
}
