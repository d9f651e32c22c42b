import { Component, useState, type ErrorInfo, type ReactNode } from "react";
import { Pressable, ScrollView, StyleSheet, Text, View } from "react-native-web";

import { captureError } from "@corvanta/core/observability/telemetry";
import { errorScreen, letterpressDark } from "@corvanta/ui/theme";

import { diagnosticText, errorParts } from "../lib/diagnosticText";
import { copyTextToClipboard } from "../services/clipboard";

interface State {
  error: unknown;
  componentStack: string | null;
  failed: boolean;
}

const EXPLANATION =
  "Corvanta hit an unexpected error and can't continue. Reload to try again. If the problem keeps happening, " +
  "copy the diagnostic info below — that's the data we need to fix it.";

/** The last-resort screen: a render below it threw. */
export interface AppErrorBoundaryProps {
  children?: ReactNode;
  /** Window chrome that stays on the error screen too (a frameless window's caption buttons). */
  chrome?: ReactNode;
}

export class AppErrorBoundary extends Component<AppErrorBoundaryProps, State> {
  override state: State = { error: null, componentStack: null, failed: false };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error, failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("[AppErrorBoundary] uncaught render error:", error);
    this.setState({ componentStack: info.componentStack ?? null });
    try {
      // The reporting client sends only with the user's consent.
      captureError(error, { tags: { boundary: "app" } });
    } catch {
      // Reporting never adds a second failure.
    }
  }

  private readonly reload = () => {
    if (typeof globalThis.location?.reload === "function") globalThis.location.reload();
    else this.setState({ error: null, componentStack: null, failed: false });
  };

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <>
        <ErrorScreen
          error={this.state.error}
          componentStack={this.state.componentStack}
          onReload={this.reload}
        />
        {this.props.chrome}
      </>
    );
  }
}

function ErrorScreen({
  error,
  componentStack,
  onReload,
}: {
  error: unknown;
  componentStack: string | null;
  onReload: () => void;
}) {
  const [copied, setCopied] = useState(false);
  const [now] = useState(() => new Date());
  const { name, message } = errorParts(error);
  const diagnostic = diagnosticText({
    error,
    componentStack,
    now,
    userAgent: globalThis.navigator?.userAgent,
  });
  const copy = () => {
    void copyTextToClipboard(diagnostic).then(setCopied);
  };
  return (
    <View style={styles.screen}>
      <View style={styles.content}>
        <Text role="heading" aria-level={1} style={styles.title}>
          Something went wrong.
        </Text>
        <Text style={styles.body}>{EXPLANATION}</Text>
        <Text style={styles.error}>
          {name}: {message}
        </Text>
        <View style={styles.actions}>
          <Pressable
            role="button"
            aria-label="Reload the app"
            onPress={onReload}
            style={[styles.button, styles.primary]}
          >
            <Text style={styles.primaryLabel}>Reload</Text>
          </Pressable>
          <Pressable
            role="button"
            aria-label="Copy diagnostic information to clipboard"
            onPress={copy}
            style={styles.button}
          >
            <Text style={styles.buttonLabel}>{copied ? "Copied ✓" : "Copy diagnostic info"}</Text>
          </Pressable>
        </View>
        <ScrollView style={styles.diagnosticBox}>
          <Text selectable style={styles.diagnostic}>
            {diagnostic}
          </Text>
        </ScrollView>
      </View>
    </View>
  );
}

// A fixed dark screen: the theme itself may be what failed.
const colors = letterpressDark.colors;
const styles = StyleSheet.create({
  screen: {
    flex: 1,
    minHeight: "100vh",
    backgroundColor: errorScreen.background,
    alignItems: "center",
    justifyContent: "center",
    padding: 24,
  },
  content: { width: "100%", maxWidth: 720, gap: 16 },
  title: { color: colors.text, fontSize: 22, fontWeight: "700" },
  body: { color: colors.text2, fontSize: 14, lineHeight: 21 },
  error: { color: colors.danger, fontSize: 13, fontFamily: "monospace" },
  actions: { flexDirection: "row", gap: 12 },
  button: {
    paddingHorizontal: 16,
    paddingVertical: 8,
    borderRadius: 8,
    borderWidth: 1,
    borderColor: colors.border,
  },
  primary: { backgroundColor: colors.accent, borderColor: colors.accent },
  primaryLabel: { color: colors.onAccent, fontSize: 14, fontWeight: "600" },
  buttonLabel: { color: colors.text, fontSize: 14, fontWeight: "600" },
  diagnosticBox: {
    maxHeight: 280,
    borderRadius: 8,
    borderWidth: 1,
    borderColor: colors.borderSoft,
    backgroundColor: colors.panel,
    padding: 12,
  },
  diagnostic: { color: colors.text3, fontSize: 12, fontFamily: "monospace" },
});
