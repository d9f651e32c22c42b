import { useState } from "react";
import { StyleSheet, Text, View } from "react-native-web";

import { checkWindowsEnvironment } from "./lib/checkWindowsEnvironment";
import { UnsupportedEnvironment } from "./UnsupportedEnvironment";

/** The root component: refuses to run outside the desktop shell. */
export function App() {
  const [environment] = useState(checkWindowsEnvironment);
  if (!environment.ok) return <UnsupportedEnvironment reason={environment.reason ?? ""} />;
  return <Loading />;
}

/** The application while start-up runs and no account is loaded yet. */
function Loading() {
  return (
    <View style={styles.screen}>
      <Text style={styles.label}>Loading…</Text>
    </View>
  );
}

const styles = StyleSheet.create({
  screen: { flex: 1, alignItems: "center", justifyContent: "center" },
  label: { fontSize: 14, color: "#6b7280" },
});
