export interface DiagnosticInput {
  error: unknown;
  componentStack: string | null | undefined;
  now: Date;
  userAgent: string | undefined;
}

function errorParts(error: unknown): { name: string; message: string; stack: string | undefined } {
  if (error instanceof Error) return { name: error.name, message: error.message, stack: error.stack };
  return { name: "Error", message: String(error), stack: undefined };
}

/** The text a user copies from the error screen to report a crash. */
export function diagnosticText({ error, componentStack, now, userAgent }: DiagnosticInput): string {
  const { name, message, stack } = errorParts(error);
  return [
    `Corvanta diagnostic — ${now.toISOString()}`,
    `User-Agent: ${userAgent || "unknown"}`,
    `Error: ${name}: ${message}`,
    "",
    "Stack:",
    stack || "(no stack)",
    "",
    "Component stack:",
    componentStack?.trim() ? componentStack : "(no component stack)",
  ].join("\n");
}

export { errorParts };
